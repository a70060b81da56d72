(old output)
