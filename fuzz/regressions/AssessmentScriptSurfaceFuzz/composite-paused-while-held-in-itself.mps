; script
; A composite action held in itself, paused and resumed: each walk over its children came
; back to the composite and walked them again, without end.
yield off
q=RCompositeAction
play q add "q"
play q add DelayAction 300
play q start
play q pause
play q resume
