; first line
;second, no blank
(set-logic LIA)
   ; indented
(synth-fun f ((x Int)) Int
    ; inside the command
    ((Start Int (x 0))))   ; trailing, dropped
(check-synth) ; dropped too
; the very end
