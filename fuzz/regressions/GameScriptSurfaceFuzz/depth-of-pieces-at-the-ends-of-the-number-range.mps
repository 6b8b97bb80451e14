; script
; A multi-piece trinket's "z" at the ends of the number range overflowed as its pieces
; took z plus their layers; a layer set at the end of the range did too.
m=OMMultiTrinket
a=OMAnimation 20 20 7
b=OMAnimation 40 40 7
play m addTrinket "a" 1 5
play m addTrinket "b" "-1" 6
set m z 2147483647
set m z "-2147483648"
pause 0.1
