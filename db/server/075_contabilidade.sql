-- The date the movement files were last sent to the accountant (company row).
ALTER TABLE Tb_Usuario ADD COLUMN Data_Envio DATE;
