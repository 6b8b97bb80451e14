; script
; A text of a hundred thousand characters with no blank, wrapped in a box as wide as the
; largest number: each character measured the whole line before it again, which took longer
; than a pass may.
yield off
x=RText "a" 20 20 2147483647 20 0
set x text huge
set x wrap 1
