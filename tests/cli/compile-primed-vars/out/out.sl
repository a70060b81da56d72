(set-logic LIA)

(define-sort Idx Int)

(declare-var i Idx)
(declare-var i! Idx)

(declare-var b Bool)
(declare-var b! Bool)

(declare-var w (_ BitVec 8))
(declare-var w! (_ BitVec 8))

(declare-var k Int)

(check-synth)

