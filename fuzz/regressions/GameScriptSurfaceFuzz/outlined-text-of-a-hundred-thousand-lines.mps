; script
; A text of a hundred thousand characters in a box of no width, one character to a line, with
; an outline: every redraw drew all its lines nine times, most of them far below the screen,
; and a pass took longer than a pass may.
yield off
x=RText "a" 20 20 0 20 0
set x outline 1
set x outlineColor 480
set x wrap 1
set x text huge
pause 0.5
