; script
; A container, corralled and placed, offset by the largest number: a group of pieces gave
; the move to the confinement before holding it to the coordinate range, and the position it
; added the move to overflowed.
yield off
c=RAttributeContainer 20 20 10 10
set c isCorralled 1
play c place 100 9
play c offset 2147483647 0
