;; ------------------------------------------------------------
;; A header that is a row of dashes, and EOF in a comment
;; ------------------------------------------------------------
(set-logic LIA)
(synth-fun f ((x Int)) Int
  ((Start Int (x 1 (+ Start Start)))))
(declare-var a Int)
(constraint (> (f a) a))
(check-synth)
