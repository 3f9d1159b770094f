!COMMENT!
Second system of examples/models/chained.json: how far to open the feed
valve, from the fuzzy inflow demand that tank_inflow.rb infers. Its
antecedent has the 301 grid points of that result.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = LLogInfFuz
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 1
NumberOfSuccedentVariables = 1
NumberOfRules = 2
AntVariable1
  name=inflow
  settings = new
  context = <0,1>
  discretization = 301
  UserTerm
    name=steady
    type = triang
    parameters = 0 0.5 1
  End_UserTerm
  UserTerm
    name=flood
    type = triang
    parameters = 0.5 1 1
  End_UserTerm
End_AntVariable1
SucVariable1
  name=valve
  settings = new
  context = <0,1>
  discretization = 301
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
  UserTerm
    name=open
    type = triang
    parameters = 0.5 1 1
  End_UserTerm
End_SucVariable1
RULES
"steady" | "ajar"
"flood" | "open"
END_RULES
