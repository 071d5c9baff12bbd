-- A queued cancellation of a receipt the server holds also owes the local day's sums (Tb_60D)
-- what its items added. Dia_Desfeito says they were already taken back (1): the local step is
-- committed before the server's cancellation, so whichever of the two a stop falls between,
-- the next replay neither skips the sums nor takes them twice.
ALTER TABLE Tb_Cancela_CF ADD COLUMN Dia_Desfeito SMALLINT NOT NULL DEFAULT 0;
