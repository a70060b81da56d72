(set-logic LIA)

(synth-fun inv ((x Int)) Bool
)

(declare-var x Int)
(declare-var x! Int)

(define-fun pre ((x Int)) Bool
    (and (>= x -5))
)

(define-fun trans ((x Int)(x! Int)) Bool
    (or (= x! (+ (* 2) x)))
)

(define-fun post ((x Int)) Bool
    (xor (>= (+ x) -5))
)

(constraint (=>
            (pre x)
            (inv x)
)) 

(constraint (=> 
            (and (inv x)
                 (trans x x!))
            (inv x!))) 

(constraint (=>
            (inv x)
            (post x)
)) 

(check-synth)

