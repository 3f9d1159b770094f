!COMMENT!
One input over [0, 1], falling and rising triangles, three output terms.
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
  UserTerm
    name=cool
    type = triang
    parameters = 0 0 1
  End_UserTerm
  UserTerm
    name=warm
    type = triang
    parameters = 0 1 1
  End_UserTerm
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
"cool" | "weak"
"warm" | "strong"
END_RULES
