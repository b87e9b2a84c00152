Version = "1.0"
T = { 1, 2, 3, name = "car", colour = { 255, 128, 0 }, nested = { a = { b = { c = 1 } } } }
A = { x = 1.5, y = "2", [1] = true }
B = setmetatable({}, { __index = function(t, k) return k end })
config = { speed = 12.5, list = { "a", "b" } }
C = setmetatable({}, { __index = function(t, k) error("no " .. k) end })
