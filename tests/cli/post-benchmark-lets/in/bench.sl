; Lets written with and without sorts, over a sort name, in a definition, a grammar and a
; constraint: the check gives the missing sorts, which the compiled file writes out.
(set-logic LIA)
(define-sort Num Int)
(define-fun twice ((n Num)) Num (let ((m n) (k Int n)) (+ m k)))
(synth-fun f ((x Int)) Int ((Start Int (x 1 (+ Start Start) (let ((y Int Start)) (+ y y))))))
(declare-var a Num)
(declare-var p Bool)
(constraint (let ((b (>= a 0)) (c p)) (=> (and b (or c (not c))) (>= (f a) (twice a)))))
(check-synth)
