; first line
;second, no blank
(set-logic LIA)

; indented
; inside the command
(synth-fun f ((x Int)) Int
    ((Start Int))
    (
        (Start Int (
            x
            0
        ))
    ))

(check-synth)
; the very end
