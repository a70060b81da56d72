(set-logic LIA)
(synth-fun f ((x Int)) Int
    ((Start Int (x (let ((y Int Start)) (+ y y))))))
(check-synth)
