-- The key of a give-back the server took at the cancellation itself: the server keeps it
-- (Tb_EstoqueDevolvido) in that give-back's transaction, so a row that could not leave this file
-- afterwards (a stop right then) is not given back again by the receipt's copy.
ALTER TABLE Tb_EstoqueDevolver ADD COLUMN Chave VARCHAR(36);
