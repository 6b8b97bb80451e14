; script
; A data file that is not there, asked for again and again in one pass: each ask opened it
; synchronously, and each open started and stopped a worker thread that it never used. On a
; busy machine the run took longer than the fuzzer's time limit.
yield off
for i 1 50000
  x=RXMLDatFile "nothere.xml"
