; A counter driven by an input n, as benchmarks generated from Lustre programs write it: the
; definitions name the declared variable n instead of taking it as an argument.
(set-logic LIA)
(synth-inv inv ((x Int) (y Int)))
(declare-primed-var x Int)
(declare-primed-var y Int)
(declare-var n Int)
(declare-var unused Int)
(define-fun step () Int (ite (> n 0) n (- n)))
(define-fun pre ((x Int) (y Int)) Bool (and (= x 0) (= y 0)))
(define-fun trans ((x Int) (y Int) (x! Int) (y! Int)) Bool
  (and (= x! (+ x step)) (= y! (let ((n (+ y 1))) n))))
(define-fun post ((x Int) (y Int)) Bool (>= x 0))
(inv-constraint inv pre trans post)
(check-synth)
