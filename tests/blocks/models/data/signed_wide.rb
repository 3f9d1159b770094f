!COMMENT!
A two-sided input over [-5, 5]: negative big is weak, big is strong.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = Fuzzy_Approximation-functional
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 1
NumberOfSuccedentVariables = 1
NumberOfRules = 2
AntVariable1
  name=s
  settings = new
  context = <-5,5>
  discretization = 101
  discretization_left = 101
End_AntVariable1
SucVariable1
  name=y
  settings = new
  context = <0,1>
  discretization = 301
  UserTerm
    name=weak
    type = triang
    parameters = 0 0 0.5
  End_UserTerm
  UserTerm
    name=half
    type = triang
    parameters = 0 0.5 1
  End_UserTerm
  UserTerm
    name=strong
    type = triang
    parameters = 0.5 1 1
  End_UserTerm
End_SucVariable1
RULES
"-bi" | "weak"
"bi" | "strong"
END_RULES
