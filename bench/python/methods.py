class Adder:
    def add3(self, a, b, c):
        return a + b + c
o = Adder()
s = 0
for i in range(1, 5000001):
    s = o.add3(s, i, 1)
print(s)
