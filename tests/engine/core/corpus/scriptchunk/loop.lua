for i = 1, 10 do A = (A or 0) + i end
while true do end
