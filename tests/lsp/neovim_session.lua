-- A session of Neovim's own language client against dotmenu-lsp, run
-- headless by neovim_test.cc: opens the document, waits for its
-- diagnostics, goes to a definition, renames a stem and writes the buffer.
-- Every finding goes to the result file, one a line; any failure ends
-- Neovim with status 1.
local env = vim.env
local out = assert(io.open(env.DOTMENU_RESULT, 'w'))

local function say(...)
  out:write(table.concat({ ... }, ' '), '\n')
  out:flush()
end

local function session()
  vim.cmd('edit ' .. vim.fn.fnameescape(env.DOTMENU_DOCUMENT))
  local buf = vim.api.nvim_get_current_buf()
  local client = vim.lsp.start_client({
    name = 'dotmenu',
    cmd = { env.DOTMENU_LSP },
    root_dir = vim.fn.fnamemodify(env.DOTMENU_DOCUMENT, ':h'),
  })
  assert(client, 'the client did not start')
  assert(vim.lsp.buf_attach_client(buf, client), 'the client did not attach')

  assert(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20), 'no diagnostics')
  local diagnostics = vim.diagnostic.get(buf)
  table.sort(diagnostics, function(a, b) return a.lnum < b.lnum end)
  for _, d in ipairs(diagnostics) do
    say('diagnostic', d.lnum + 1, d.col + 1, d.severity, d.message)
  end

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

local ok, err = pcall(session)
if not ok then
  say('error', tostring(err))
  out:close()
  vim.cmd('cquit 1')
end
out:close()
vim.cmd('qall!')
