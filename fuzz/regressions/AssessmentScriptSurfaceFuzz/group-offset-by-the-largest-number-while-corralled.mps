; script
; A picture answer, a group of pieces, corralled and placed, then offset by the largest
; number: the group gave the move to the confinement before holding it to the coordinate
; range, and the position it added the move to overflowed.
yield off
a=RGraphicAnswer 20 20 p0 30
set a isCorralled 1
play a place 3 1
play a offset 2147483647
