; script
; An array as long as the largest number, under a name of a hundred thousand characters: each
; element's name was formatted whole before it was cut to a name's length, 32,768 times in one
; pass, which took longer than a pass may.
yield off
x=RXMLDatFile "arr"
play x createArray huge huge huge
