!COMMENT!
First system of examples/models/chained.json: the inflow a tank needs, from
its fill level (0 empty, 1 full). Its fuzzy result feeds tank_valve.rb.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = Fuzzy_Approximation-functional
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 1
NumberOfSuccedentVariables = 1
NumberOfRules = 2
AntVariable1
  name=level
  settings = new
  context = <0,1>
  discretization = 301
  UserTerm
    name=empty
    type = triang
    parameters = 0 0 1
  End_UserTerm
  UserTerm
    name=full
    type = triang
    parameters = 0 1 1
  End_UserTerm
End_AntVariable1
SucVariable1
  name=inflow
  settings = new
  context = <0,1>
  discretization = 301
  UserTerm
    name=trickle
    type = triang
    parameters = 0 0 0.5
  End_UserTerm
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
End_SucVariable1
RULES
"empty" | "flood"
"full" | "trickle"
END_RULES
