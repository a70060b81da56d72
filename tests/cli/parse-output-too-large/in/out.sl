;; the output of an earlier run
