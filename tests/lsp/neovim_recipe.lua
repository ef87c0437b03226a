-- Neovim headless with the README's recipe as its init.lua, run by
-- neovim_recipe_test.cc: DOTMENU_SCENARIO names what to do with the files
-- in DOTMENU_FILES (separated by newlines). Every finding goes to
-- DOTMENU_RESULT, one a line; any failure ends Neovim with status 1.
local env = vim.env
local out = assert(io.open(env.DOTMENU_RESULT, 'w'))

local function say(...)
  out:write(table.concat({ ... }, ' '), '\n')
  out:flush()
end

local files = vim.split(env.DOTMENU_FILES or '', '\n', { trimempty = true })

local function edit(file)
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  return vim.api.nvim_get_current_buf()
end

local function attached(buf)
  return next(vim.lsp.buf_get_clients(buf)) ~= nil
end

-- Waits until the server has read every change so far: a request is sent
-- after the changes it follows, and answered after their diagnostics.
local function settle(buf)
  vim.lsp.buf_request_sync(buf, 'textDocument/foldingRange', { textDocument = vim.lsp.util.make_text_document_params(buf) }, 5000)
  vim.wait(200)
end

local function say_diagnostics(buf)
  local diagnostics = vim.diagnostic.get(buf)
  table.sort(diagnostics, function(a, b) return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col) end)
  for _, d in ipairs(diagnostics) do
    say('diagnostic', d.lnum + 1, d.col + 1, d.severity, d.message)
  end
end

local function hover_line(buf, line)
  local params = { textDocument = vim.lsp.util.make_text_document_params(buf), position = { line = line, character = 1 } }
  local answers = vim.lsp.buf_request_sync(buf, 'textDocument/hover', params, 5000) or {}
  for _, a in pairs(answers) do
    if a.result then return a.result.range.start.line, a.result.contents.value end
  end
  return -1, ''
end

-- Chooses the code action titled `title` where vim.ui.select would ask.
local function choose(title)
  vim.ui.select = function(items, _, on_choice)
    for i, item in ipairs(items) do
      if item[2].title == title then return on_choice(item, i) end
    end
    say('no action', title)
    on_choice(nil)
  end
end

local scenarios = {}

-- Which files the recipe takes for documents, with what it sets for them.
function scenarios.attach()
  for _, file in ipairs(files) do
    local buf = edit(file)
    local patience = vim.bo[buf].filetype == 'dotmenu' and 3000 or 300
    local yes = vim.wait(patience, function() return attached(buf) end, 20)
    say('file', vim.fn.fnamemodify(file, ':t'), yes and 'attached' or 'not-attached', vim.bo[buf].filetype,
        vim.bo[buf].omnifunc, vim.fn.maparg('gd', 'n') ~= '' and 'gd' or '-')
  end
  say('clients', #vim.lsp.get_active_clients())
end

-- With dotmenu-lsp not on PATH: what it says, and how often.
function scenarios.missing()
  local said = {}
  vim.notify = function(message) table.insert(said, message) end
  for _, file in ipairs(files) do edit(file) end
  say('notices', #said, said[1] or '')
  say('errmsg', vim.v.errmsg)
end

-- The CR LF fix chosen as a code action, then the file written.
function scenarios.crlf()
  local buf = edit(files[1])
  assert(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20), 'no diagnostics')
  say('fileformat', vim.bo[buf].fileformat)
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    if d.message:find('^mixed line ends') then vim.api.nvim_win_set_cursor(0, { d.lnum + 1, 0 }) end
  end
  choose('Make every line end with CR LF')
  vim.lsp.buf.code_action()
  assert(vim.wait(5000, function() return vim.bo[buf].fileformat == 'dos' end, 20), 'the fix did not run')
  vim.cmd('write')
  settle(buf)
  say_diagnostics(buf)
end

-- Text typed after a CR that ends a line and after one inside a line.
function scenarios.lines()
  local buf = edit(files[1])
  assert(vim.wait(10000, function() return attached(buf) end, 20), 'not attached')
  for _, at in ipairs(vim.split(env.DOTMENU_TYPE_AT, ',')) do
    local line = tonumber(at) - 1
    local text = vim.api.nvim_buf_get_lines(buf, line, line + 1, false)[1]
    vim.api.nvim_buf_set_text(buf, line, #text, line, #text, { 'X' })
  end
  settle(buf)
  local line, value = hover_line(buf, tonumber(env.DOTMENU_HEADER_LINE) - 1)
  say('hover', line + 1, value:find(env.DOTMENU_TITLE, 1, true) and 'titled' or value)
  vim.cmd('write')
  settle(buf)
  say_diagnostics(buf)
end

-- A paste of more than 1 MiB, then undone, then the file written.
function scenarios.dropped()
  local buf = edit(files[1])
  assert(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 or attached(buf) end, 20), 'not attached')
  settle(buf)
  vim.api.nvim_buf_set_lines(buf, 2, 2, false, { string.rep('x', 1100000) })
  vim.wait(600)
  vim.cmd('undo')
  vim.wait(600)
  settle(buf)
  say_diagnostics(buf)
  local line = hover_line(buf, 1)
  say('hover', line + 1)
  vim.cmd('write')
  settle(buf)
  say('written')
  say_diagnostics(buf)
end

-- A file of code page 437 bytes, which Neovim reads as Latin-1.
function scenarios.cp437()
  local buf = edit(files[1])
  assert(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20), 'no diagnostics')
  say('fileencoding', vim.bo[buf].fileencoding)
  say_diagnostics(buf)
end

-- The diagnostics, a definition and a rename of a stem, then the file written.
function scenarios.rename()
  local buf = edit(files[1])
  assert(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20), 'no diagnostics')
  say_diagnostics(buf)
  -- Go to the block the up line leads to.
  vim.api.nvim_win_set_cursor(0, { tonumber(env.DOTMENU_UP_LINE), 2 })
  vim.lsp.buf.definition()
  local want = tonumber(env.DOTMENU_DEFINITION_LINE)
  local moved = vim.wait(10000, function() return vim.api.nvim_win_get_cursor(0)[1] == want end, 20)
  say('definition', vim.api.nvim_win_get_cursor(0)[1])
  assert(moved, 'go to definition did not move the cursor')
  -- Rename the stem on the choice line, then write the buffer.
  local before = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n')
  vim.api.nvim_win_set_cursor(0, { tonumber(env.DOTMENU_STEM_LINE), 3 })
  vim.lsp.buf.rename(env.DOTMENU_NEW_STEM)
  local renamed = vim.wait(10000, function()
    return table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n') ~= before
  end, 20)
  assert(renamed, 'rename changed nothing')
  vim.cmd('write')
  say('written')
end

local ok, err = pcall(scenarios[env.DOTMENU_SCENARIO])
if not ok then
  say('error', tostring(err))
  out:close()
  vim.cmd('cquit 1')
end
out:close()
vim.cmd('qall!')
