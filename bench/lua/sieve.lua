local n = 2000000
local flags = {}
for i = 0, n do flags[i] = 0 end
local count = 0
local i = 2
while i <= n do
  if flags[i] == 0 then
    count = count + 1
    local j = i * i
    while j <= n do
      flags[j] = 1
      j = j + i
    end
  end
  i = i + 1
end
print(count)
