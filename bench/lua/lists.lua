local l = {}
for i = 1, 1000000 do l[#l + 1] = i end
local s = 0
for _, v in ipairs(l) do s = s + v end
print(#l, s)
