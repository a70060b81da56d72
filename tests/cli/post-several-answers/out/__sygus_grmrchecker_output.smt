(set-logic BV)
(define-fun f ((y (_ BitVec 4))) (_ BitVec 4)
    (bvadd y (bvadd y #x1))
)

(assert (forall ((a (_ BitVec 8)))
           (= (f a) (bvadd a #x01))))
(check-sat)
