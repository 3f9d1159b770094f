!COMMENT!
A two-sided output whose centre is not the midpoint: over [-3, 3] with the
centre at -1, five points on each side, so the grid is -3, -2.5, -2, -1.5, -1
on the left and -1, 0, 1, 2, 3 on the right. A small input concludes the user
term mid, whose kernel lies on the grid point 1.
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
  context = <-3,-2,-1,1,3>
  discretization = 5
  discretization_left = 5
  UserTerm
    name=neg
    type = triang
    parameters = -3 -2 -1
  End_UserTerm
  UserTerm
    name=mid
    type = triang
    parameters = 0 1 2
  End_UserTerm
  UserTerm
    name=wide
    type = triang
    parameters = -1 0.5 3
  End_UserTerm
End_SucVariable1
RULES
"sm" | "mid"
"bi" | "neg"
END_RULES
