(set-logic BVLIA)

(define-sort Word () (_ BitVec 8))

(declare-var w Word)

(synth-inv inv ((x Int) (b (_ BitVec 8))))

(declare-var x Int)
(declare-var x! Int)

(declare-var b (_ BitVec 8))
(declare-var b! (_ BitVec 8))

(define-fun pre ((x Int) (b (_ BitVec 8))) Bool
    (= x 0))

(define-fun trans ((x Int) (b (_ BitVec 8)) (x! Int) (b! (_ BitVec 8))) Bool
    (and (= x! (+ x 1)) (= b! (bvadd b #x01))))

(define-fun post ((x Int) (b (_ BitVec 8))) Bool
    (>= x 0))

(inv-constraint inv pre trans post)

(check-synth)
