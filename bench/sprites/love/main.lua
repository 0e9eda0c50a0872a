-- The sprite scene in LOVE 11: 20,000 animated 32 x 32 sprites bouncing on
-- a 640 x 480 window for five seconds; prints the frames per second.
-- Run: xvfb-run love bench/sprites/love
local count, width, height = 20000, 640, 480
local bodies, quads, image = {}, {}, nil
local frames, elapsed = 0, 0

function love.load()
  love.window.setMode(width, height, {vsync = 0})
  local data = love.image.newImageData(128, 32)
  for y = 0, 31 do
    for x = 0, 127 do
      local dx, dy = x % 32 - 16, y - 16
      if dx * dx + dy * dy < 196 then data:setPixel(x, y, math.floor(x / 32) / 4, 0.8, 1, 1) else data:setPixel(x, y, 0, 0, 0, 0) end
    end
  end
  image = love.graphics.newImage(data)
  for f = 0, 3 do quads[f] = love.graphics.newQuad(f * 32, 0, 32, 32, 128, 32) end
  local seed = 1
  local function pick(n)
    seed = (seed * 1103 + 12345) % 65536
    return seed % n
  end
  for i = 1, count do
    local x, y = pick(608), pick(448)
    local vx, vy = pick(7) - 3 + 0.5, pick(7) - 3 + 0.5
    bodies[i] = {x = x, y = y, vx = vx, vy = vy, frame = 0, anim = 0}
  end
end

function love.update(dt)
  elapsed = elapsed + dt
  if elapsed >= 5 then
    print(string.format("love: %d sprites, %.1f frames/s", count, frames / elapsed))
    love.event.quit()
  end
  local now = love.timer.getTime()
  for i = 1, count do
    local b = bodies[i]
    if now - b.anim >= 0.1 then b.frame = (b.frame + 1) % 4; b.anim = now end
    local nx, ny = b.x + b.vx, b.y + b.vy
    if nx < 0 or nx + 32 > width then b.vx = -b.vx else b.x = nx end
    if ny < 0 or ny + 32 > height then b.vy = -b.vy else b.y = ny end
  end
end

function love.draw()
  for i = 1, count do
    local b = bodies[i]
    love.graphics.draw(image, quads[b.frame], math.floor(b.x), math.floor(b.y))
  end
  frames = frames + 1
end
