!COMMENT!
Second system of a chain: its input is the fuzzy result of ramp.rb.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = LLogInfFuz
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 1
NumberOfSuccedentVariables = 1
NumberOfRules = 2
AntVariable1
  name=u
  settings = new
  context = <0,1>
  discretization = 301
  UserTerm
    name=mid
    type = triang
    parameters = 0 0.5 1
  End_UserTerm
  UserTerm
    name=strong
    type = triang
    parameters = 0.5 1 1
  End_UserTerm
End_AntVariable1
SucVariable1
  name=v
  settings = new
  context = <0,1>
  discretization = 301
  UserTerm
    name=open
    type = triang
    parameters = 0.5 1 1
  End_UserTerm
  UserTerm
    name=shut
    type = triang
    parameters = 0 0 0.5
  End_UserTerm
  UserTerm
    name=ajar
    type = triang
    parameters = 0 0.5 1
  End_UserTerm
End_SucVariable1
RULES
"mid" | "open"
"strong" | "shut"
END_RULES
