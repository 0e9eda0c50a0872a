local a = {}
for i = 0, 9999 do a[i] = i end
local s = 0
for k = 1, 500 do for i = 0, 9999 do s = s + a[i] end end
print(s)
