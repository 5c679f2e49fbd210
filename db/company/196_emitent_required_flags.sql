-- The two required flags of a user have no default: whoever adds a user
-- chooses them, and an insert that leaves either out is refused.
ALTER TABLE emitent
    ALTER COLUMN da_nu_modif_data_livrare DROP DEFAULT,
    ALTER COLUMN da_nu_stoc_scad_anul DROP DEFAULT;
