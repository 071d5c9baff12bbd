-- The device serial as the registration of the connected printer records it.
ALTER TABLE Tb_ECF ADD COLUMN S_Fiscal VARCHAR(20);
