local n = 0
for line in io.lines("data/lines.txt") do
  n = n + 1
end
print(n)
