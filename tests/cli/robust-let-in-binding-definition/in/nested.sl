; Every let nested in the bound term of the one around it: the checker stores a scope per let.
(set-logic LIA)
(define-fun g ((x Int)) Int
  (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int (let ((y Int x)) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))) y))
(synth-fun f ((x Int)) Int)
(declare-var x Int)
(constraint (= (f x) (g x)))
(check-synth)
