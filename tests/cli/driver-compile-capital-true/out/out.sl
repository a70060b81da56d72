(declare-primed-var x Int)

