local s = ""
for i = 1, 20000 do s = s .. "ab" .. tostring(i % 10) end
local found = 0
for i = 1, 2000 do if string.find(s, "b" .. tostring(i % 10) .. "a", 1, true) then found = found + 1 end end
print(#s, found)
