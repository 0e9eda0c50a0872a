local Adder = {}
Adder.__index = Adder
function Adder:add3(a, b, c) return a + b + c end
local o = setmetatable({}, Adder)
local s = 0
for i = 1, 5000000 do s = o:add3(s, i, 1) end
print(s)
