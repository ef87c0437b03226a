;;; emacs_session.el --- Emacs and eglot against dotmenu-lsp, for emacs_test.cc  -*- lexical-binding: t -*-
;; Run in batch mode after the README's Emacs recipe: DOTMENU_SCENARIO
;; names what to do with the file DOTMENU_DOCUMENT. Every finding goes to
;; DOTMENU_RESULT, one a line; any failure ends Emacs with status 1.
(require 'eglot)

;; Batch mode has no project to ask for: the document's folder is one.
(setq project-find-functions (list (lambda (dir) (cons 'transient dir))))

(defvar dotmenu-result (getenv "DOTMENU_RESULT"))

(defun say (&rest words)
  (with-temp-buffer
    (insert (mapconcat (lambda (w) (format "%s" w)) words " ") "\n")
    (let ((coding-system-for-write 'utf-8-unix))
      (write-region (point-min) (point-max) dotmenu-result t 'silent))))

(defun open-document ()
  (find-file (getenv "DOTMENU_DOCUMENT"))
  ;; eglot-ensure starts the server after the command that opened the file.
  (run-hooks 'post-command-hook)
  (unless (eglot-managed-p) (error "eglot does not manage the document"))
  (say "coding" buffer-file-coding-system "mode" major-mode))

(defun request (method params)
  ;; The changes so far go to the server before the request that follows them.
  (eglot--signal-textDocument/didChange)
  (jsonrpc-request (eglot--current-server-or-lose) method params))

(defun hover-at-line (line)
  (goto-char (point-min))
  (forward-line (1- line))
  (let ((hover (request :textDocument/hover (eglot--TextDocumentPositionParams))))
    (if hover
        (say "hover" (1+ (plist-get (plist-get (plist-get hover :range) :start) :line))
             (plist-get (plist-get hover :contents) :value))
      (say "hover none"))))

(defun end-of-line-number (line)
  (goto-char (point-min))
  (forward-line (1- line))
  (end-of-line))

(defun scenario-lines ()
  "Types X at the end of the lines DOTMENU_TYPE_AT names, after any CR there."
  (open-document)
  (dolist (line (split-string (getenv "DOTMENU_TYPE_AT") ","))
    (end-of-line-number (string-to-number line))
    (insert "X"))
  (hover-at-line (string-to-number (getenv "DOTMENU_HEADER_LINE")))
  (save-buffer))

(defun scenario-crlf ()
  "Applies the code action \"Make every line end with CR LF\", then saves."
  (open-document)
  (let* ((range (list :start (list :line 0 :character 0) :end (list :line 999 :character 0)))
         (actions (request :textDocument/codeAction
                           (list :textDocument (eglot--TextDocumentIdentifier) :range range
                                 :context (list :diagnostics []))))
         (fix (seq-find (lambda (a) (equal (plist-get a :title) "Make every line end with CR LF")) actions)))
    (unless fix (error "no CR LF fix among %S" actions))
    (eglot--apply-workspace-edit (plist-get fix :edit)))
  (save-buffer)
  (say "saved"))

(condition-case err
    (progn
      (funcall (intern (concat "scenario-" (getenv "DOTMENU_SCENARIO"))))
      (kill-emacs 0))
  (error (say "error" (error-message-string err))
         (kill-emacs 1)))
