!COMMENT!
A two-sided output over [-1, 1]: a small input concludes negative big, a big
one big.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = Fuzzy_Approximation-functional
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 1
NumberOfSuccedentVariables = 1
NumberOfRules = 2
AntVariable1
  name=x
  settings = new
  context = <0,1>
  discretization = 301
End_AntVariable1
SucVariable1
  name=y
  settings = new
  context = <-1,1>
  discretization = 101
  discretization_left = 101
  UserTerm
    name=neg
    type = triang
    parameters = -1 -1 0
  End_UserTerm
  UserTerm
    name=zero
    type = triang
    parameters = -1 0 1
  End_UserTerm
  UserTerm
    name=pos
    type = triang
    parameters = 0 1 1
  End_UserTerm
End_SucVariable1
RULES
"sm" | "-bi"
"bi" | "bi"
END_RULES
