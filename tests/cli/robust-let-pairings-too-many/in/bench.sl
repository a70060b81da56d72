; Ten bindings: the one pairing that adheres comes last of 3628800.
(set-logic LIA)
(synth-fun f ((x Int)) Int
  ((Start Int ((let ((y1 Int C) (y2 Int C) (y3 Int C) (y4 Int C) (y5 Int C) (y6 Int C) (y7 Int C) (y8 Int C) (y9 Int C) (y10 Int C))
                 (+ (+ (+ (+ (+ (+ (+ (+ (+ x y1) y2) y3) y4) y5) y6) y7) y8) y9))))
   (C Int (0 1 2))))
(declare-var a Int)
(constraint (>= (f a) a))
(check-synth)
