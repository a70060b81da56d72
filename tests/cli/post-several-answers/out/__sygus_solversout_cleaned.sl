(define-fun f ((x (BitVec 8))) (BitVec 8) (bvadd x #x01))
(define-fun f ((y (BitVec 4))) (BitVec 4)
(bvadd y (bvadd y #x1)))

