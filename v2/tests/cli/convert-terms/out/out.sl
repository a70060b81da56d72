(set-logic SLIA)

(synth-fun f ((s String)) Int)

(declare-var s String)

(constraint (= (f s) (let ((n (str.to_int s)) (m (- 2))) (+ n m))))

(constraint (= (str.len (str.from_int (f "a(b)c"))) (- 15)))

(constraint (= (f "0") 7))

(check-synth)
