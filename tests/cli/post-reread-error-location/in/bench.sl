; The answer's width differs, which only the query shows: the message quotes the location of
; the call in the compiled benchmark, not in this file.
(set-logic BV)
(synth-fun f ((x (BitVec 8))) (BitVec 8))
(declare-var v (BitVec 8))
(define-fun g ((y (BitVec 8))) Bool (= y v))
(constraint (g (f v)))
(check-synth)
