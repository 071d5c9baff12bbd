-- When the accountant window last saved the row (the terminal's clock). The start-up keeps the
-- newer of the server's row and the local copy: a save made while the server was away is not
-- overwritten by the server's older row.
ALTER TABLE Tb_Contador ADD COLUMN Alterado TIMESTAMP;
