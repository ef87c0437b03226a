-- A session of Neovim's own language client against dotmenu-lsp, run
-- headless by neovim_requests_test.cc: references from an up line, the
-- highlights of a row's code, the workspace's symbols and a rename of a
-- block's key, each through Neovim's own commands and handlers. Every
-- finding goes to the result file, one a line; any failure ends Neovim
-- with status 1.
local env = vim.env
local out = assert(io.open(env.DOTMENU_RESULT, 'w'))

local function say(...)
  out:write(table.concat({ ... }, ' '), '\n')
  out:flush()
end

local function wait_for(what, condition)
  assert(vim.wait(10000, condition, 20), 'no ' .. what)
end

-- The quickfix list a command fills, emptied first.
local function quickfix_after(what, command)
  vim.fn.setqflist({}, 'r')
  command()
  wait_for(what, function() return #vim.fn.getqflist() > 0 end)
  local items = vim.fn.getqflist()
  vim.cmd('cclose')
  return items
end

local function session()
  vim.cmd('edit ' .. vim.fn.fnameescape(env.DOTMENU_DOCUMENT))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({
    name = 'dotmenu',
    cmd = { env.DOTMENU_LSP },
    root_dir = vim.fn.fnamemodify(env.DOTMENU_DOCUMENT, ':h'),
  })
  assert(id, 'the client did not start')
  assert(vim.lsp.buf_attach_client(buf, id), 'the client did not attach')
  wait_for('initialize', function() return vim.lsp.get_client_by_id(id).initialized end)

  -- References from atopa's up line (line 10): the places of aaaaa, the block it names.
  vim.api.nvim_win_set_cursor(0, { 10, 3 })
  for _, item in ipairs(quickfix_after('references', function() vim.lsp.buf.references() end)) do
    say('reference', item.lnum, item.col)
  end

  -- The highlights of the code the row "  b  Two" (line 4) offers.
  vim.api.nvim_win_set_cursor(0, { 4, 2 })
  local ns = vim.api.nvim_create_namespace('vim_lsp_references')
  vim.lsp.buf.document_highlight()
  wait_for('highlights', function() return #vim.api.nvim_buf_get_extmarks(buf, ns, 0, -1, {}) > 0 end)
  local marks = vim.api.nvim_buf_get_extmarks(buf, ns, 0, -1, { details = true })
  table.sort(marks, function(a, b) return a[2] < b[2] end)
  for _, m in ipairs(marks) do
    say('highlight', m[2] + 1, m[3] + 1, m[4].end_col + 1)
  end
  vim.lsp.buf.clear_references()

  -- The blocks of the workspace titled "top": this document's and the other's on disk.
  local symbols = quickfix_after('symbols', function() vim.lsp.buf.workspace_symbol('top') end)
  local function file(item) return vim.fn.fnamemodify(vim.fn.bufname(item.bufnr), ':t') end
  table.sort(symbols, function(a, b)
    if file(a) ~= file(b) then return file(a) < file(b) end
    return a.lnum < b.lnum
  end)
  for _, item in ipairs(symbols) do
    say('symbol', file(item), item.lnum, item.text)
  end

  -- Rename atopb's key on its header line (line 11): the row that offers it follows.
  local before = vim.api.nvim_buf_get_lines(buf, 3, 4, false)[1]
  vim.api.nvim_win_set_cursor(0, { 11, 3 })
  vim.lsp.buf.rename('atopx')
  wait_for('rename', function() return vim.api.nvim_buf_get_lines(buf, 3, 4, false)[1] ~= before end)
  say('row', vim.api.nvim_buf_get_lines(buf, 3, 4, false)[1])
  say('header', vim.api.nvim_buf_get_lines(buf, 10, 11, false)[1])
end

local ok, err = pcall(session)
if not ok then
  say('error', tostring(err))
  out:close()
  vim.cmd('cquit 1')
end
out:close()
vim.cmd('qall!')
