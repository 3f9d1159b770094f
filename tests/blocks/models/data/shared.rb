!COMMENT!
An input and an output over [0, 10] (typical value 4), for systems that share
one rule base over other intervals.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = Fuzzy_Approximation-functional
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 1
NumberOfSuccedentVariables = 1
NumberOfRules = 3
AntVariable1
  name=x
  settings = new
  context = <0,10>
  discretization = 301
End_AntVariable1
SucVariable1
  name=y
  settings = new
  context = <0,10>
  discretization = 301
  UserTerm
    name=low
    type = triang
    parameters = 0 0 5
  End_UserTerm
  UserTerm
    name=mid
    type = triang
    parameters = 0 5 10
  End_UserTerm
  UserTerm
    name=high
    type = triang
    parameters = 5 10 10
  End_UserTerm
End_SucVariable1
RULES
"sm" | "ve bi"
"me" | "me"
"bi" | "ro sm"
END_RULES
