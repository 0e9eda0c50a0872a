local n = 3000
local a = {}
local seed = 12345
for i = 0, n - 1 do
  seed = (seed * 75 + 74) % 65537
  a[i] = seed
end
for i = 0, n - 2 do
  for j = 0, n - 2 - i do
    if a[j] > a[j + 1] then
      local t = a[j]
      a[j] = a[j + 1]
      a[j + 1] = t
    end
  end
end
print(a[0], a[n // 2], a[n - 1])
