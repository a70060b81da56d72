(set-logic LIA)
(synth-fun f ((x Int)) Int
    ((Start Int (x 1 (+ Start Start) (let ((z Int Start)) (* z z))))))
(synth-fun g ((x Int)) Int
    ((Start Int (x 1 (+ Start Start) (* Start Start)))))
(synth-fun h ((x Int)) Int
    ((Start Int (x 1 (+ Start Start) (let ((z Int Start)) (* z z))))))
(declare-var v Int)
(constraint (>= (f v) 0))
(constraint (>= (g v) 0))
(constraint (>= (h v) 0))
(check-synth)
