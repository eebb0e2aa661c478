"""Small standard-library helpers shared by the Burrowtide asset generators."""
